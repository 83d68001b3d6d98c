# The thread-safety test under ThreadSanitizer: a small program that compiles
# the sources it calls (primality, expressions, the gap checker's engine and
# what they need) with -fsanitize=thread, so that no third build of the whole
# tree is needed. Built in the plain build only (ThreadSanitizer does not mix
# with the address sanitizer of the other one).
if(NOT VOXA_SANITIZE)
    set(QEL_SRC ${PROJECT_SOURCE_DIR}/source/qel)
    file(GLOB TSAN_SOURCES CONFIGURE_DEPENDS ${QEL_SRC}/prime/*.cpp ${QEL_SRC}/expr/*.cpp
         ${QEL_SRC}/gapcheck/*.cpp ${QEL_SRC}/gap/*.cpp ${QEL_SRC}/util/*.cpp ${QEL_SRC}/convert/*.cpp
         ${QEL_SRC}/ldmath/*.cpp ${QEL_SRC}/common/*.cpp)
    add_executable(tsan_threads ${CMAKE_CURRENT_LIST_DIR}/tsan_threads.cpp ${TSAN_SOURCES})
    target_include_directories(tsan_threads PRIVATE ${QEL_MODULE_DIRS} ${PROJECT_SOURCE_DIR}/include)
    target_compile_options(tsan_threads PRIVATE -fsanitize=thread -g -O1)
    target_link_options(tsan_threads PRIVATE -fsanitize=thread)
    target_link_libraries(tsan_threads PRIVATE voxa_gmp primesieve::primesieve Threads::Threads)
    add_test(NAME gapcheck_threads_tsan COMMAND tsan_threads)
    set_tests_properties(gapcheck_threads_tsan PROPERTIES ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:exitcode=66")
endif()
