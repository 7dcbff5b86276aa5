// Every class of the formula model: the visitor and the node classes.
#pragma once

#include "mathml/ConstantNode.h"
#include "mathml/FormulaNodeVisitor.h"
#include "mathml/FragmentNode.h"
#include "mathml/FunctionNode.h"
#include "mathml/OperatorNodes.h"
#include "mathml/VariableNode.h"
