// Start-up placeholder until the application shell exists: it says what is
// built so far and takes the arguments the real shell will take.
#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zkreader"));
  QStringList args = QApplication::arguments().mid(1);
  QString text = QStringLiteral(
      "zkreader: the shelf and readers are not built yet.\n"
      "Built so far: the platform layer's first services.\n");
  if (!args.isEmpty()) text += QStringLiteral("Arguments received (not opened yet): ") + args.join(QLatin1Char(' ')) + QLatin1Char('\n');
  std::fputs(text.toLocal8Bit().constData(), stdout);
  QLabel label(text);
  label.setMargin(24);
  label.setWindowTitle(QStringLiteral("zkreader"));
  label.show();
  return app.exec();
}
