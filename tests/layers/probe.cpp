// One header included as a source of a layer would include it: built with
// the layer's usage requirements alone. The header is named by the build
// (LARKSPAN_PROBE_HEADER).
#include LARKSPAN_PROBE_HEADER

int LarkspanLayerProbe() {
    return 0;
}
