# Prints the folder of plasma-wayland-protocols' XML files, as its CMake package names it (the
# package has no pkg-config file). ARCH is the multiarch folder that CMake packages live under
# (lib/ARCH/cmake).
set(CMAKE_LIBRARY_ARCHITECTURE "${ARCH}")
# A script knows no system prefixes and looks for packages only beside the folders of PATH, which
# need not hold the system's own: CMake's own prefix is the system's.
get_filename_component(cmake_program "${CMAKE_COMMAND}" REALPATH)
get_filename_component(cmake_prefix "${cmake_program}" DIRECTORY)
get_filename_component(cmake_prefix "${cmake_prefix}" DIRECTORY)
list(APPEND CMAKE_PREFIX_PATH "${cmake_prefix}")
find_package(PlasmaWaylandProtocols REQUIRED)
execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${PLASMA_WAYLAND_PROTOCOLS_DIR}")
