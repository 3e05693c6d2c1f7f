#include <maya/MPxCommand.h>

MPxCommand::MPxCommand() = default;
MPxCommand::~MPxCommand() = default;
