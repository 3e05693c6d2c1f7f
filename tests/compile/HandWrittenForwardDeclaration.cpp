// Must not compile: Maya classes are declared in a versioned namespace, so a global
// "class MPlug;" conflicts with the using-declaration that brings MPlug to global scope.
class MPlug;

#include <maya/MPlug.h>

void touch(MPlug& plug);
