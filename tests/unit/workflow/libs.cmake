set(VT_TEST_LIBS vt_plugin farhost_lib)
