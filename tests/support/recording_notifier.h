#pragma once

#include "kit/user_notifier.h"

#include <QList>
#include <QPair>

// Keeps every message, in order, as (title, text).
class RecordingNotifier final : public pc::UserNotifier {
public:
    void tell(const QString &text, const QString &title) override { messages << qMakePair(title, text); }
    QList<QPair<QString, QString>> messages;
};
