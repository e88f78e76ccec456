// Node's action methods: all of them go to the director's action manager.
#include "platform/actions/ActionManager.h"
#include "platform/core/Director.h"
#include "platform/core/Node.h"

namespace pf {
namespace {

ActionManager& actionManager() { return Director::instance().getActionManager(); }

}  // namespace

Action* Node::runAction(Action* action) {
    actionManager().addAction(action, this, isPaused());
    return action;
}

void Node::stopAction(Action* action) { actionManager().removeAction(action); }

void Node::stopActionByTag(int tag) { actionManager().removeActionByTag(tag, this); }

void Node::stopAllActionsByTag(int tag) { actionManager().removeAllActionsByTag(tag, this); }

void Node::stopAllActions() { actionManager().removeAllActionsFromTarget(this); }

Action* Node::getActionByTag(int tag) const { return actionManager().getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return actionManager().getNumberOfRunningActionsInTarget(this); }

}  // namespace pf
