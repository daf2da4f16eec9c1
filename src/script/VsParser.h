#pragma once
// VsParser: the grammar of the script language, read by recursive descent over the lexer's
// tokens for the program being parsed (VsParseTree::current). Each rule builds its syntax-tree
// nodes at once and binds names to parameter, local or global slots while reading.
//
// The reading keeps the grouping of an operator-precedence grammar: a target followed by an
// assignment operator is an assignment wherever an operand may stand (a * b = c is a * (b = c)),
// and the conditional groups to the left. There is no error recovery: the first syntax error
// ends the parse. Nesting deeper than maxNesting, in the text or in an expression tree, is
// reported instead of being followed, so that neither reading nor running can exhaust the stack.

class VsParser {
public:
    // 0 when the text was accepted, 1 when a syntax error ended it, 2 when it nested too deeply.
    static int yyparse();

    enum { maxNesting = 1000 };
};
