# Finds GMP and MPFR (headers and libraries) and defines the imported target
# qel::gmp_mpfr, which carries both with the math library. Used by this
# project's build and, installed beside qel-config.cmake, by find_package(qel).
# Sets GmpMpfr_FOUND.
include(FindPackageHandleStandardArgs)

find_path(QEL_GMP_INCLUDE_DIR gmp.h)
find_path(QEL_MPFR_INCLUDE_DIR mpfr.h)
find_library(QEL_GMP_LIBRARY gmp)
find_library(QEL_MPFR_LIBRARY mpfr)
find_package_handle_standard_args(GmpMpfr NAME_MISMATCHED
    REQUIRED_VARS QEL_GMP_LIBRARY QEL_MPFR_LIBRARY QEL_GMP_INCLUDE_DIR QEL_MPFR_INCLUDE_DIR)

if(GmpMpfr_FOUND AND NOT TARGET qel::gmp_mpfr)
    add_library(qel::gmp_mpfr INTERFACE IMPORTED)
    set_target_properties(qel::gmp_mpfr PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${QEL_GMP_INCLUDE_DIR};${QEL_MPFR_INCLUDE_DIR}"
        INTERFACE_LINK_LIBRARIES "${QEL_MPFR_LIBRARY};${QEL_GMP_LIBRARY};m")
endif()
