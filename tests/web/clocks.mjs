// Seconds past 2038 at which the web build must tell the time and the date as the Linux
// build does, where a C library of 32-bit seconds has wrapped: each with the time and the
// date in UTC and in India, five and a half hours ahead of it all year.
export const zones = ['UTC', 'Asia/Kolkata'];
export const clocks = [
  {at: 2147483647, name: '2^31 - 1', want: [['3:14 AM', 'January 19, 2038'], ['8:44 AM', 'January 19, 2038']]},
  {at: 2147483648, name: '2^31', want: [['3:14 AM', 'January 19, 2038'], ['8:44 AM', 'January 19, 2038']]},
  {at: 4294967296, name: '2^32', want: [['6:28 AM', 'February 7, 2106'], ['11:58 AM', 'February 7, 2106']]},
  {at: 3171328829, name: '2070-06-30', want: [['4:40 AM', 'June 30, 2070'], ['10:10 AM', 'June 30, 2070']]},
  {at: 4102444799, name: '2099-12-31 23:59:59', want: [['11:59 PM', 'December 31, 2099'], ['5:29 AM', 'January 1, 2100']]},
  {at: 4107542399, name: '2100-02-28 23:59:59', want: [['11:59 PM', 'February 28, 2100'], ['5:29 AM', 'March 1, 2100']]},
  {at: 4107542400, name: '2100-03-01', want: [['12:00 AM', 'March 1, 2100'], ['5:30 AM', 'March 1, 2100']]},
];
// The two sentences palaver answers with there, as they are written.
export function sentences([time, date]) {
  return [`COMPUTER:  It is now ${time}\r\n\r\n`, `COMPUTER:  Today is ${date}.\r\n\r\n`];
}
