// A library that is loadable but is no application: it lacks the entry point.

extern "C" __attribute__((visibility("default"))) int host_test_not_an_application() { return 0; }
