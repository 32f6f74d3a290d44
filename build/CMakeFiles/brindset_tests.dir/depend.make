# Empty dependencies file for brindset_tests.
# This may be replaced when dependencies are built.
