// The reference of bench_startup: the least a Qt Widgets program does to show a window, a label
// in it, ended by the same plugin as TORVIK.

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Zorvan"));
    window.resize(420, 400);
    window.show();
    return app.exec();
}
