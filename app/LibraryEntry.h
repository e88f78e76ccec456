// What the engine's library-load hook calls when the Java activity loads the library.
#pragma once

// Makes the one application object (replacing and destroying an earlier one), which then lives
// until the end of the process.
void libraryEntryPoint(void* javaEnvironment);
