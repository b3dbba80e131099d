#pragma once

namespace korvala {

// Called first thing by each front end. A rip makes and frees large buffers once per track (a
// track's loudness state, an encoder's tables, a file's gathering buffer). After the first such
// free the C library would raise its threshold for giving memory back and keep later ones in
// its heaps, where they stay resident: a long rip would hold more memory than it uses. A fixed
// threshold gives every large buffer back when it is freed.
void ReturnLargeBuffersWhenFreed();

} // namespace korvala
