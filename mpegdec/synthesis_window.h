// The synthesis window D[i] of ISO/IEC 11172-3 Table 3-B.3.
#pragma once

namespace mpegdec {

// D[i] for i = 0 to 511, as a double. The standard prints every coefficient to
// nine decimals; each is a whole multiple of 2^-16, which is how the table is
// held. Entries 0 to 256 are stored; the rest follow from the window's symmetry
// around 256: D[512 - i] = D[i] when i is a multiple of 64, else -D[i].
double SynthesisWindow(int i);

}  // namespace mpegdec
