#pragma once

// Opens one of the program's own run-time libraries (the CD reader, the encoder) with
// dlopen(RTLD_NOW | RTLD_LOCAL). A bare name is looked for beside the running program, then in
// the installed layout's private folder (../lib/korvala), then by the system's search; a name
// with a slash is opened as it is. Returns the handle, or null.
namespace korvala {

void* LoadRuntimeLibrary(const char* name);

} // namespace korvala
