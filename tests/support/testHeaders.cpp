// The translation unit of btw_test_headers: the target exists to build the tests' precompiled
// headers once (cmake/layers.cmake) and to hand the tests their include folders.
