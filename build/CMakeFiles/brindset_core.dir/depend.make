# Empty dependencies file for brindset_core.
# This may be replaced when dependencies are built.
