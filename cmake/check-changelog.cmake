# Fails unless the first release heading of CHANGELOG.md ("## X.Y.Z ...")
# names the version of the build (PROJECT_VERSION).  With -DUNRELEASED=ON
# (the tests of a working tree), a "## Unreleased" heading above it, the
# changes not yet in a release, is passed over; a release never has one.
#   cmake -DCHANGELOG=path/CHANGELOG.md -DVERSION=1.2.3 -P check-changelog.cmake
file(STRINGS "${CHANGELOG}" headings REGEX "^## ")
if(UNRELEASED)
  list(FILTER headings EXCLUDE REGEX "^## Unreleased *$")
endif()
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
