# The stream protocol's transport, message layer and its four kinds of client.
set(KV_NET_STREAM_SOURCES
  stream_transport.cpp
  stream_client.cpp
  stream_live.cpp
  stream_playback.cpp
  stream_download.cpp
  stream_api.cpp
)
