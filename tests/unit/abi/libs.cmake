# Reads the built library's dynamic symbol table; links nothing of the plugin.
set(VT_TEST_LIBS vt_platform)
