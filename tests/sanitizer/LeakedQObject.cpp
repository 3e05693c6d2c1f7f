// Leaks an object deriving from QObject, as a faulty tool or context would, and exits: the
// sanitizer build must report it although the test programs' suppressions of Qt's own leaks are
// linked in.
#include <QtCore/QObject>

namespace {
class Probe : public QObject
{
};
} // namespace

int main()
{
    QObject* leaked = new Probe;
    leaked->setObjectName("leaked probe");
    leaked = nullptr;
    return 0;
}
