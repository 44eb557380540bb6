# Fails unless the first release heading of CHANGELOG.md ("## X.Y.Z ...")
# names the version of the build (PROJECT_VERSION).  An "## Unreleased"
# heading above it, which gathers the changes until the next release, is
# no release.
#   cmake -DCHANGELOG=path/CHANGELOG.md -DVERSION=1.2.3 -P check-changelog.cmake
file(STRINGS "${CHANGELOG}" headings REGEX "^## ")
list(FILTER headings EXCLUDE REGEX "^## Unreleased")
list(LENGTH headings count)
if(count EQUAL 0)
  message(FATAL_ERROR "${CHANGELOG} has no release heading (## X.Y.Z)")
endif()
list(GET headings 0 top)
string(REGEX MATCH "^## \\[?([0-9]+\\.[0-9]+\\.[0-9]+)" matched "${top}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "the top entry of ${CHANGELOG} is \"${top}\", but the version is ${VERSION}")
endif()
message(STATUS "CHANGELOG.md starts with ${VERSION}")
