#include "app/Application.h"

#include <QApplication>

namespace corvalo {

int runApplication(int argc, char* argv[]) {
    QApplication app(argc, argv);
    return app.exec();
}

} // namespace corvalo
