// The translation unit of btw_test_headers: the target exists to build the tests' precompiled
// headers once (tests/CMakeLists.txt) and to hand the tests their include folders.
