# Empty dependencies file for brindset.
# This may be replaced when dependencies are built.
