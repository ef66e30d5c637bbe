#pragma once

#include "kit/user_notifier.h"

#include <QList>
#include <QPair>

// Keeps every message, in order, as (title, text), and the window that asked.
class RecordingNotifier final : public pc::UserNotifier {
public:
    void Tell(const QString &text, const QString &title, QWidget *asker) override {
        messages << qMakePair(title, text);
        askers << asker;
    }
    QList<QPair<QString, QString>> messages;
    QList<QWidget *> askers;
};
