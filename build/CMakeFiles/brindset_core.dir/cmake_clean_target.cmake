file(REMOVE_RECURSE
  "libbrindset_core.a"
)
