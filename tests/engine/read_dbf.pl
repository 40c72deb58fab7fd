#!/usr/bin/perl
# Prints every record of a table as Perl XBase reads it, in the same form as
# read_dbf.py.
use strict;
use warnings;
use XBase;

my $table = XBase->new($ARGV[0]) or die XBase->errstr;
my @types = map { $table->field_type($_) } $table->field_names;
for my $n (0 .. $table->last_record) {
  my ($deleted, @values) = $table->get_record($n);
  die $table->errstr unless defined $deleted;
  my @out = ($deleted ? "*" : " ");
  for my $i (0 .. $#values) {
    my $v = $values[$i];
    if (!defined $v) { push @out, ""; }
    elsif ($types[$i] eq 'N') { push @out, sprintf("%.2f", $v); }
    elsif ($types[$i] eq 'L') { push @out, ($v ? "T" : "F"); }
    else { $v =~ s/\s+$//; push @out, $v; }
  }
  print join("|", @out), "\n";
}
$table->close;
