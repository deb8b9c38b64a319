set(VT_TEST_LIBS vt_platform)
