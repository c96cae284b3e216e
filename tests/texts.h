// Every text palaver says, written out here as the program's words were given, apart from
// the program's own tables: a text changed there by one byte no longer matches its row.
#pragma once

namespace texts {

// The reply groups, each text at its index, without the "\r\n\r\n" that each one ends in.
inline const char *const canq[] = {
    "I don't know.  Can you?",
    "You would know better than me.",
    "You might.",
    "What would it mean if you could?",
    "Should you?",
    "You be the judge of that.",
    "I wouldn't know.",
};
// Here and in the groups below a row's position is its index, so a text put in the middle shifts
// all that follow it. The array takes its length from the list: five rows here, indices 0 to 4.
// Being inline, it may be included in several test files and still be one definition.
inline const char *const shortq[] = {
    "Was that a question?",
    "Please rephrase your question.",
    "Could you rephrase that?",
    "I don't understand.",
    "Please reword that.",
};
// Twenty-one texts, indices 0 to 20. Index 17 says "bring" where index 34 of general says
// "brought"; they are two different replies, and making them alike would stop one of them from
// matching.
inline const char *const iam[] = {
    "You are?",
    "Why are you?",
    "What brings this on?",
    "Is this a recent development?",
    "Since when?",
    "Why?",
    "When?",
    "I believe you.",
    "Is there a reason for that?",
    "Tell me why.",
    "Do you know why?",
    "There must be a reason.",
    "Please go on.",
    "Oh?",
    "Are you really?",
    "You must be.",
    "If you say you are.",
    "I'm glad you bring that up.",
    "I suppose you are.",
    "Do you mean that?",
    "But why?",
};
// Some replies stand in more than one group, so the text alone doesn't always tell which group
// answered: "You're sure about that?" is index 2 both here and in saidyes, while "If you say so."
// is index 6 here and 10 there.
inline const char *const saidno[] = {
    "Why not?",
    "Is that a definite no?",
    "You're sure about that?",
    "No doubt in your mind?",
    "Why not yes?",
    "Not at all?",
    "If you say so.",
    "Maybe you'll change your mind.",
    "All right, then.",
    "What would it take for you to say yes?",
};
inline const char *const saidyes[] = {
    "Oh.",
    "I see.",
    "You're sure about that?",
    "Honestly?",
    "Really?",
    "No doubts whatsoever?",
    "How certain are you?",
    "Okay.",
    "Proceed.",
    "Why not no?",
    "If you say so.",
};
inline const char *const unsure[] = {
    "You don't know?",
    "You're not sure.",
    "So there's a possibility.",
    "What would help you decide?",
    "Maybe not.",
    "Perhaps.",
    "Why not yes?",
    "Why not no?",
    "Why the uncertainty?",
    "You're keeping an open mind.",
    "Have you thought about it?",
};
// "Are you sure?" at index 9 is also index 1 of dont, and index 8 of general ends in the same
// words, so a search for them inside longer output would find any of the three.
inline const char *const cause[] = {
    "Is that the real reason?",
    "What else could it be?",
    "Is that what you think it is?",
    "Is that the only reason?",
    "That's all?",
    "Nothing else?",
    "As far as you know.",
    "Might there be other causes?",
    "Is that it?",
    "Are you sure?",
    "Tell me about that.",
};
// The first and last rows are shared: "When?" is also index 6 of iam, and "Because?" index 29 of
// general. The nine between them occur in this group alone.
inline const char *const willdo[] = {
    "When?",
    "You will?",
    "Are you really going to?",
    "Why will you?",
    "For what reason?",
    "Is this important?",
    "What else will you do?",
    "How soon?",
    "Are you determined to do this?",
    "Is this something you planned?",
    "Because?",
};
// Indices 0 and 6, "Why not?" and "Explain why.", are the same text at the same index in dont,
// which has eight rows too. A reply taken at either index can't show which of the two groups it
// came from.
inline const char *const wont[] = {
    "Why not?",
    "Why wouldn't you?",
    "What prevents you?",
    "Is this a matter of ability, or is it something else?",
    "What would it mean if you did?",
    "Perhaps this is something you should consider.",
    "Explain why.",
    "Do you have a choice?",
};
// Index 5 is close to index 5 of wont but not equal to it: "Perhaps you should consider it." here,
// "Perhaps this is something you should consider." there.
inline const char *const dont[] = {
    "Why not?",
    "Are you sure?",
    "Why is that so?",
    "Maybe you should.",
    "What if you could?",
    "Perhaps you should consider it.",
    "Explain why.",
    "I don't know why.",
};
inline const char *const feel[] = {
    "You do?",
    "Describe these feelings.",
    "Is it a strong feeling?",
    "Why do you feel that way?",
    "Tell me how you feel.",
    "What else do you feel?",
    "But why?",
    "Go on, please.",
    "How long have you felt this way?",
    "Who or what makes you feel that way?",
};
// Index 5 ends in four dots, as do index 4 of sayso and index 22 of askback, while "Hmmm..." in
// ifq has three. Each dot is a byte of the text and counts in a comparison.
inline const char *const aboutme[] = {
    "Me?",
    "What about me?",
    "I'd rather talk about you.",
    "I am only a computer.",
    "Forget about me.",
    "As you were saying....",
    "If that is what you believe.",
    "Whatever you say.",
};
inline const char *const want[] = {
    "You do?",
    "And if your wish were granted?",
    "Do you really want this?",
    "Could you do without this?",
    "Is this something you need?",
    "Is this a realistic goal?",
    "Anything else?",
    "What would satisfy this desire?",
    "What would that do for you?",
    "Explain this craving.",
    "What else do you want?",
    "Do you believe you this goal will be attained?",
    "Let's discuss other things you want.",
};
// Index 0 is also index 6 of askback, so "What do you think?" can come from either group.
inline const char *const ifq[] = {
    "What do you think?",
    "Tell me what you think?",
    "Tell me more about this.",
    "Hmmm...",
    "I'm not sure.",
};
inline const char *const sayso[] = {
    "I do say so.",
    "As a matter of fact, I do.",
    "What would you want me to say?",
    "What would you like to hear?",
    "Perhaps if you told me more....",
};
// leave: index 0 as it is said before the twentieth counted line (the rules' test has the other).
inline const char *const leave[] = {
    "Leaving so soon?",
    "You want to leave?",
    "You can leave if you want by entering X.",
    "Where are you going?",
    "Are you really leaving?",
};
inline const char *const askback[] = {
    "You're asking me?",
    "I don't know.",
    "You probably know better than me.",
    "Have you asked anyone else this question?",
    "Why do you ask?",
    "Is that a rhetorical question?",
    "What do you think?",
    "What would you say if I asked you that?",
    "Is that the right question to ask?",
    "I myself don't know.",
    "Do you really want an answer?",
    "What would you want me to say?",
    "Would it help if you knew?",
    "Is it important to know?",
    "What comes to mind when you ask that?",
    "What other questions do you have?",
    "I have no idea.",
    "Do you really want to know?",
    "I couldn't tell you.",
    "Could it be there is no right or wrong answer?",
    "Should you even be asking that?",
    "Is this a recurring question?",
    "Perhaps the answer is in the question....",
    "Have you given that much thought?",
    "If you knew, it would be helpful I take it.",
    "What if you never found out?",
};
inline const char *const yell[] = {
    "No need to yell.",
    "You feel strongly about this.",
    "Should we talk about something else?",
    "I hear you.",
    "Really?",
    "Does the subject mean that much to you?",
    "Is this a sensitive area for you?",
    "Such emotion!",
    "You say that with great certainty.",
    "Calmly, please.",
};
inline const char *const general[] = {
    "Why?",
    "So?",
    "What does this mean?",
    "Why do you say that?",
    "Why do you think this is so?",
    "What does that mean?",
    "Why should that matter?",
    "Have you always felt this way?",
    "Why?  Are you sure?",
    "There must be a reason for that.",
    "Is it only that, or is it something else?",
    "Do you really mean that?",
    "What else is on your mind?",
    "What makes you say that?",
    "Is this something you've been thinking of?",
    "Is this important to you?",
    "Is there anything else?",
    "How did you arrive at that?",
    "Do you know why?",
    "I wonder why.",
    "Why do you care?",
    "Could you please elaborate?",
    "Go on.",
    "Tell me a little more about that.",
    "Interesting.",
    "Is this something of a concern?",
    "What do you think causes that?",
    "I see.",
    "I'm listening.",
    "Because?",
    "And what does that mean to you?",
    "And this is good?",
    "Is that bad?",
    "Let's talk about that.",
    "I'm glad you brought that up.",
    "Is there anything else I should know?",
    "Is this something you expect?",
    "What should I make of that?",
    "Does that bother you?",
    "Does this make you happy?",
    "Go ahead.",
    "You think so?",
    "Is that all there is to it?",
    "Can you tell me anything else about that?",
};

// The fallback's answer to a line that ends in a comma.
inline const char addsomething[] = "Did you want to add something to that?";

// The parting after ten counted lines or more, each with its own line breaks; and before.
inline const char *const farewell[] = {
    "\r\n\r\nIt was nice speaking with you.\r\n\r\n",
    "\r\n\r\nLet's talk again soon.\r\n\r\n",
    "\r\n\r\nTake care.\r\n\r\n",
    "\r\n\r\nGood-bye for now.\r\n\r\n",
    "\r\n\r\nKeep in touch.\r\n\r\n",
    "\r\n\r\nSee you soon.\r\n\r\n",
    "\r\n\r\nI really enjoyed our conversation.\r\n\r\n",
    "\r\n\r\nSo long.\r\n\r\n",
    "\r\n\r\nBye.\r\n\r\n",
    "\r\n\r\nDon't be a stranger.\r\n\r\n",
};
// Unlike the farewells it opens with no line break, and its two LFs have no CR before them. That
// difference can be seen: the terminal tests show a lone LF going out as a move down that keeps
// the column, while CR first returns to the left edge. So it is not interchangeable with index 8
// of farewell, which also says "Bye."
inline const char shortbye[] = "Bye.\n\n";

// What --help and -h show on Linux (and from palaver.js), in place of a conversation.
inline const char usage[] =
    "Usage: palaver [/t]\n"
    "A conversation at the terminal: type a line at the YOU: prompt and press Enter,\n"
    "and the computer answers. Enter x, or Ctrl-D on an empty line, to end it.\n"
    "\n"
    "  /t             also write the whole dialogue to trans.txt in this directory\n"
    "  -h, --help     show this help and end\n"
    "  -V, --version  show the version and end\n"
    "\n"
    "Keys at a terminal: Left, Right, Home, End, Backspace and Delete edit the line;\n"
    "Ctrl-K, Ctrl-U and Ctrl-W cut, Ctrl-Y puts back, Ctrl-L redraws, Up and Down\n"
    "bring back this conversation's lines; Ctrl-Z suspends, Ctrl-C ends at once.\n"
    "\n"
    "The manual: man palaver once installed; in the source, man ./man/palaver.1\n"
    "or mandoc man/palaver.1 (a bare system has no man: apt-get install man-db).\n";

// The months' names, January first.
inline const char *const months[] = {
    "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December",
};

}  // namespace texts
