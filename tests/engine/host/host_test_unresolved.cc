// The test application with a call into a library that this program does not have, as an application
// library from another build may carry. Linked as the application library is, to bind its references when
// it is loaded.

extern "C" int host_test_function_of_another_build();

extern "C" __attribute__((visibility("default"))) int host_test_call_another_build() {
  return host_test_function_of_another_build();
}
