#pragma once
// VsParser: one compilation of a program's text. It holds everything the reading needs (the
// text, the read position and line, the message count and the function being defined), so two
// programs can be compiled on two threads at once. The grammar reads by recursive descent over
// the lexer's tokens (VsLexer); each rule builds its syntax-tree nodes at once and binds names
// to parameter, local or global slots while reading.
//
// The reading keeps the grouping of an operator-precedence grammar: a target followed by an
// assignment operator is an assignment wherever an operand may stand (a * b = c is a * (b = c)),
// and the conditional groups to the left. There is no error recovery: the first syntax error
// ends the parse. The constructs still open hold the entries a shift-reduce parser's stack would
// (the symbols read of each: a long flat chain of operators holds none); past maxStack the parse
// ends with "parser stack overflow". Reading goes on on a fresh stack where the thread's runs low,
// and an expression tree of any depth runs with stack checks every few dozen levels.

class VsFunctionDef;
class VsParseTree;

class VsParser {
public:
    // Reads length bytes of text (it stops early at a zero byte) into program.
    VsParser(VsParseTree* program, const char* text, int length);
    VsParser(const VsParser&) = delete;
    VsParser& operator=(const VsParser&) = delete;

    // 0 when the text was accepted, 1 when a syntax error ended it, 2 when its stack overflowed.
    int yyparse();

    // The character source: the next byte (0 at the end), counting line breaks.
    int input();
    void unput(int c);
    // The byte k places after the read position, without reading it; 0 at the end.
    int peek(int k) const;
    // Reports a parse message with the line and the text around the read position, and
    // counts it.
    void yyerror(const char* message);

    enum { maxStack = 10000 };

    VsParseTree* const program;
    const char* const text;
    const int length;
    int position = 0;
    int lineNumber = 0;  // line breaks read so far
    int numParseErrors = 0;
    VsFunctionDef* currentFunction = nullptr;  // the definition being read
};
