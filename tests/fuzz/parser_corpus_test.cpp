// Replays every saved input of the parsers of device replies, mail server
// replies and language files (seeds and found cases).
#include "parser_fuzz_entries.h"

#include "KvCorpusReplay.h"

KV_CORPUS_REPLAY_TEST(ParserCorpus, kvtest::Corpus{"fuzz/corpus/smtp_reply", kvfuzz_smtp_reply},
                      kvtest::Corpus{"fuzz/corpus/digest_challenge", kvfuzz_digest_challenge},
                      kvtest::Corpus{"fuzz/corpus/http_response", kvfuzz_http_response},
                      kvtest::Corpus{"fuzz/corpus/record_search", kvfuzz_record_search},
                      kvtest::Corpus{"fuzz/corpus/tool_answer", kvfuzz_tool_answer},
                      kvtest::Corpus{"fuzz/corpus/lan_search", kvfuzz_lan_search},
                      kvtest::Corpus{"fuzz/corpus/login_reply", kvfuzz_login_reply},
                      kvtest::Corpus{"fuzz/corpus/channel_status", kvfuzz_channel_status},
                      kvtest::Corpus{"fuzz/corpus/face_report", kvfuzz_face_report},
                      kvtest::Corpus{"fuzz/corpus/language_xml", kvfuzz_language_xml});
