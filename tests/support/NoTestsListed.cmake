# The test that stands for a test program which listed no tests: it fails, naming the program.
message(FATAL_ERROR "${PROGRAM} listed no tests: its listing went wrong, or it has none left")
