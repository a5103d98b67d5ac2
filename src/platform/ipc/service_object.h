#pragma once
// The object exported at kObjectPath. Its scriptable slots and signals are
// the D-Bus interface; every slot checks its arguments and hands the call to
// the ProgramService's handler. Internal to talvo_ipc.

#include <QByteArray>
#include <QDBusContext>
#include <QList>
#include <QObject>

#include <string>

#include "platform/ipc/program_handler.h"

namespace ipc {

class ProgramService;

class ServiceObject : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.talvo.QM640")

 public:
  explicit ServiceObject(ProgramService& owner);

 public Q_SLOTS:
  Q_SCRIPTABLE void Show();
  Q_SCRIPTABLE void SetLightControl(bool on);
  Q_SCRIPTABLE void QueryDevices(QByteArray& report);
  Q_SCRIPTABLE void GameStart(uint kind, uint value);
  Q_SCRIPTABLE void GameEnd(uint kind, uint value);
  Q_SCRIPTABLE void GameKill(uint kind, uint value);
  Q_SCRIPTABLE void GameDeath(uint kind, uint value);
  Q_SCRIPTABLE void AudioLevels(const QList<int>& levels);
  Q_SCRIPTABLE void AudioBytes(const QByteArray& data);

 Q_SIGNALS:
  Q_SCRIPTABLE void LightState(bool on);
  Q_SCRIPTABLE void CompanionCommand(uint code, uint value);
  Q_SCRIPTABLE void CompanionStyle(uint red, uint green, uint blue);

 private:
  // The handler, or nullptr after a NotReady error reply has been sent.
  ProgramMessageHandler* Ready();
  void Game(int event, uint kind, uint value);
  void Refuse(const std::string& reason);

  ProgramService& owner_;
};

}  // namespace ipc
