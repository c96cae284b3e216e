// The fallback: the answer to every line that no keyword rule took.
#include <cstring>

#include "replies/inner.h"

// Reply groups: each text carries its own ending.
static const char *const askback[] = {
    "You're asking me?\r\n\r\n",
    "I don't know.\r\n\r\n",
    "You probably know better than me.\r\n\r\n",
    "Have you asked anyone else this question?\r\n\r\n",
    "Why do you ask?\r\n\r\n",
    "Is that a rhetorical question?\r\n\r\n",
    "What do you think?\r\n\r\n",
    "What would you say if I asked you that?\r\n\r\n",
    "Is that the right question to ask?\r\n\r\n",
    "I myself don't know.\r\n\r\n",
    "Do you really want an answer?\r\n\r\n",
    "What would you want me to say?\r\n\r\n",
    "Would it help if you knew?\r\n\r\n",
    "Is it important to know?\r\n\r\n",
    "What comes to mind when you ask that?\r\n\r\n",
    "What other questions do you have?\r\n\r\n",
    "I have no idea.\r\n\r\n",
    "Do you really want to know?\r\n\r\n",
    "I couldn't tell you.\r\n\r\n",
    "Could it be there is no right or wrong answer?\r\n\r\n",
    "Should you even be asking that?\r\n\r\n",
    "Is this a recurring question?\r\n\r\n",
    "Perhaps the answer is in the question....\r\n\r\n",
    "Have you given that much thought?\r\n\r\n",
    "If you knew, it would be helpful I take it.\r\n\r\n",
    "What if you never found out?\r\n\r\n",
};

// Picked from when the line ends in an exclamation mark. Unlike the general replies, nothing here
// remembers the last one given, so this code does not keep the same text from coming twice
// running.
static const char *const yell[] = {
    "No need to yell.\r\n\r\n",
    "You feel strongly about this.\r\n\r\n",
    "Should we talk about something else?\r\n\r\n",
    "I hear you.\r\n\r\n",
    "Really?\r\n\r\n",
    "Does the subject mean that much to you?\r\n\r\n",
    "Is this a sensitive area for you?\r\n\r\n",
    "Such emotion!\r\n\r\n",
    "You say that with great certainty.\r\n\r\n",
    "Calmly, please.\r\n\r\n",
};

// The order matters only through the index: st.lastgen holds a position in this table, not a text.
// "Why?" and "Why?  Are you sure?" are therefore different replies to the repeat check.
static const char *const general[] = {
    "Why?\r\n\r\n",
    "So?\r\n\r\n",
    "What does this mean?\r\n\r\n",
    "Why do you say that?\r\n\r\n",
    "Why do you think this is so?\r\n\r\n",
    "What does that mean?\r\n\r\n",
    "Why should that matter?\r\n\r\n",
    "Have you always felt this way?\r\n\r\n",
    "Why?  Are you sure?\r\n\r\n",
    "There must be a reason for that.\r\n\r\n",
    "Is it only that, or is it something else?\r\n\r\n",
    "Do you really mean that?\r\n\r\n",
    "What else is on your mind?\r\n\r\n",
    "What makes you say that?\r\n\r\n",
    "Is this something you've been thinking of?\r\n\r\n",
    "Is this important to you?\r\n\r\n",
    "Is there anything else?\r\n\r\n",
    "How did you arrive at that?\r\n\r\n",
    "Do you know why?\r\n\r\n",
    "I wonder why.\r\n\r\n",
    "Why do you care?\r\n\r\n",
    "Could you please elaborate?\r\n\r\n",
    "Go on.\r\n\r\n",
    "Tell me a little more about that.\r\n\r\n",
    "Interesting.\r\n\r\n",
    "Is this something of a concern?\r\n\r\n",
    "What do you think causes that?\r\n\r\n",
    "I see.\r\n\r\n",
    "I'm listening.\r\n\r\n",
    "Because?\r\n\r\n",
    "And what does that mean to you?\r\n\r\n",
    "And this is good?\r\n\r\n",
    "Is that bad?\r\n\r\n",
    "Let's talk about that.\r\n\r\n",
    "I'm glad you brought that up.\r\n\r\n",
    "Is there anything else I should know?\r\n\r\n",
    "Is this something you expect?\r\n\r\n",
    "What should I make of that?\r\n\r\n",
    "Does that bother you?\r\n\r\n",
    "Does this make you happy?\r\n\r\n",
    "Go ahead.\r\n\r\n",
    "You think so?\r\n\r\n",
    "Is that all there is to it?\r\n\r\n",
    "Can you tell me anything else about that?\r\n\r\n",
};

// The sizes are pinned because a reply's index comes from the draw and the table's length: one
// text more or less changes which reply a given seed leads to, and stops the build here until the
// count is changed too.
static_assert(sizeof askback / sizeof *askback == 26 && sizeof yell / sizeof *yell == 10);
static const int ngeneral = sizeof general / sizeof *general;
static_assert(ngeneral == 44);

// A general index unlike the last one. Each try seeds from the clock, so while the second
// stays the same every try repeats the last: we wait for the next second instead.
static int freshgeneral(talkstate &st, clocks &clk, reply &r) {
  int64_t second = clk.now();
  seed(st, second);
  // The remainder brings the draw into the table: a draw of 100 gives 100 % 44 = 12, "What else is
  // on your mind?".
  int g = draw(st) % ngeneral;
  // A loop and not a single retry, since the next second's seed may lead to the same index again.
  while (g == st.lastgen) {
    // The wall clock's next answers a second other than the one passed in, or that second plus one
    // if the clock stands still, so each turn has a new seed.
    second = clk.next(second);
    ++r.waits;
    seed(st, second);
    g = draw(st) % ngeneral;
  }
  return g;
}

// Only the last character chooses the branch, so a question followed by a space gets a general
// reply.
void fallback(talkstate &st, const char *s, clocks &clk, reply &r) {
  size_t n = std::strlen(s);
  // An empty line has no last character; the NUL matches no branch below and leads to a general
  // reply.
  char last = n ? s[n - 1] : '\0';
  // Drawn, and waited for if need be, on every answer, whatever the branch turns out to be.
  int g = freshgeneral(st, clk, r);
  if (last == ',') {
    r.text = "Did you want to add something to that?\r\n\r\n";
  } else if (last == '?' && n > 6) {
    // Only questions of seven bytes or more come here: "Really?" does, while "Why?" goes on to the
    // general replies.
    r.text = pick(st, askback);
  } else if (last == '!') {
    r.text = pick(st, yell);
  } else {
    r.text = general[g];
    // Set only when a general reply is really given. If 12 was the last one and a shouted line
    // comes between, 12 is still refused next time.
    st.lastgen = g;
  }
}
