#include "kit/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pc {

namespace {

// Found by name on the application, not in a static: the commands' module
// has a kit of its own.
const QString kName = QStringLiteral("ToolkitTranslations");

QTranslator *Installed() {
    QCoreApplication *app = QCoreApplication::instance();
    return app ? app->findChild<QTranslator *>(kName, Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void LoadToolkitTranslations() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || Installed()) return;
    // Owned by the application: the texts it gives must outlive every widget.
    auto *translator = new QTranslator(app);
    translator->setObjectName(kName);
    // Tried once: without the file it stays, empty, as the mark of the try.
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

bool ToolkitTranslationsLoaded() {
    const QTranslator *translator = Installed();
    return translator && !translator->isEmpty();
}

} // namespace pc
