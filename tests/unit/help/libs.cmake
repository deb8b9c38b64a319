set(VT_TEST_LIBS farhost_lib)
