/*
 * The destructors free nothing: receiver and driver hold each other unowned.
 */
#include "parser/runtime/SaxEventHandler.h"

SaxEventHandler::~SaxEventHandler() = default;

SaxParser::~SaxParser() = default;
