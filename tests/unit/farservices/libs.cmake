# The stand-in host serves the checks that run against a real directory and a real screen.
set(VT_TEST_LIBS vt_framework farhost_lib)
