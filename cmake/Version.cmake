# The version of project() as a header, for the programs' --version: one number, kept in one
# place. Targets that print it link tavrelo_version and include "tavrelo_version.h".
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
  ${PROJECT_BINARY_DIR}/generated/tavrelo_version.h @ONLY)
add_library(tavrelo_version INTERFACE)
target_include_directories(tavrelo_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
