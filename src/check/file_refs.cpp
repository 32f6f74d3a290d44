/*
 * Ties the search for a named file to the folder and boundary in its surroundings, and trims paths
 * for display.
 */
#include "check/file_refs.h"

FoundFile FindNamedFile(std::string_view dosName, const Surroundings& where) {
  return where.files.Find(dosName, where.folder, where.boundary);
}

Surroundings AroundFile(FileReading& files, const std::string& path, const std::string& boundary) {
  return {files, files.FolderOf(path), boundary};
}

std::string ShownPath(const std::string& path) {
  return path.rfind("./", 0) == 0 ? path.substr(2) : path;
}
