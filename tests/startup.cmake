# Start-up: the command line, the settings and the mode switch.

# tst_cmdline itself is registered with the player launch's tests.
target_compile_definitions(tst_cmdline PRIVATE TELVESSA_VERSION="${PROJECT_VERSION}")
