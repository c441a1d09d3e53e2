// A loadable module with an entry of another name, standing in for a wrong help1.dll.
extern "C" __attribute__((visibility("default"))) int Help11() { return 11; }
