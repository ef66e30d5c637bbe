// Built with the core library's include paths only; it must not compile.
#include <QString>
