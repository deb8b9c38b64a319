# The service tests talk to the stand-in over HTTPS with libcurl and a raw OpenSSL client, and
# reach its request parsing directly.
set(VT_TEST_LIBS vtservice_core CURL::libcurl)
