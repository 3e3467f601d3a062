// Built once for each case in CMakeLists.txt, with one layer's include folders
// and the header that case names: it must compile when that header belongs to
// the layer or one below it, and find no such file when it belongs to a layer
// above.
#include TOLVANE_LAYER_PROBE_HEADER
