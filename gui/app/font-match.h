#pragma once
// fontconfig's FcFontMatch, defined again in the program so that the loader
// finds it before the library's.
//
// Qt matches each new face against every installed font only to learn how to
// render it, with the face's own file in the pattern. A font's file outranks
// every other property in that match, so the answer always lies among the
// fonts that name that file: matching among those alone gives the same
// pattern and spares a comparison with each of the machine's fonts, about
// 3 M instructions a face.

#include <fontconfig/fontconfig.h>

namespace FontMatch {

// The fonts that score best on the pattern's file, in fontconfig's order; the
// caller destroys the set. Null when the pattern names no single plain file,
// when no font names it, or when a font's file cannot be compared.
FcFontSet* fontsOfFile(FcConfig* config, FcPattern* pattern);

// fontconfig's own match, over every font.
FcPattern* matchAmongAll(FcConfig* config, FcPattern* pattern, FcResult* result);

} // namespace FontMatch
