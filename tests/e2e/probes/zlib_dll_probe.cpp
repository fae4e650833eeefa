// Deliberately linked against zlib's DLL: the import-table test must refuse it.
#include <zlib.h>

int main() { return zlibVersion()[0] == '1' ? 0 : 1; }
