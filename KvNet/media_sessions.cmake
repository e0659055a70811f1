# Sessions over a device connection: the blocking media-port socket, live
# preview, remote playback, two-way talk, record search and the HTTP client
# handle; the bridge to the newer stream clients.
set(KV_NET_MEDIA_SOURCES
  sync_media_socket.cpp
  media_stream_bridge.cpp
  live_preview.cpp
  remote_playback.cpp
  talk_session.cpp
  record_search.cpp
  http_client_handle.cpp
)
