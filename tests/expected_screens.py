"""The screens as the program must write them, transcribed on their own from
the layout (counts of spaces, asterisks, underscores and line feeds), apart
from the C++ sources, so that the tests judge the program by them."""
spaces=lambda n:' '*n
line_feeds=lambda n:'\n'*n
IDEOGRAPHIC_SPACE='\u3000'
banner = (line_feeds(6) + spaces(28)+'*'*31+line_feeds(1) + spaces(28)+'*'+spaces(29)+'*'+line_feeds(1)
  + spaces(28)+'* ミロカンテ・ヨルスバ「β版」*'+line_feeds(1) + spaces(28)+'*'+spaces(29)+'*'+line_feeds(1)
  + spaces(28)+'*'*31+line_feeds(2))
start_question = spaces(2)+'起動させますか？'+spaces(2)+line_feeds(2) + spaces(2)+'続行なら「1」を終了なら「00」を入力してください。'+line_feeds(1)
menu = (spaces(2)+'＜下の項目から番号を選んでください。＞'+line_feeds(1) + '*'*74+line_feeds(1)
  + spaces(7)+'1. 平均体重を求める'+spaces(1)+IDEOGRAPHIC_SPACE+spaces(3)+'2.一日の消費カロリーを求める'+line_feeds(1)
  + spaces(7)+'3. 肥満度を求める'+line_feeds(2)
  + spaces(7)+'11. バージョン情報'+spaces(7)+'22.このソフトについて'+spaces(6)+line_feeds(2)
  + spaces(7)+'00.アプリケーションの終了'+line_feeds(1) + '*'*74+line_feeds(1) + line_feeds(10))
quit_text='アプリケーションを終了します。'+line_feeds(1)
declined_text='アプリケーションを終了しました。'+line_feeds(1)
not_a_number_hint='半角の整数で入力してください。'+line_feeds(1)
continue_prompt=lambda n:'引き続き作業を続けます。「1」を押してください'+line_feeds(n)
version = line_feeds(6)+spaces(17)+'ミロカンテ・ヨルスバ「β版」Ver0.0'+line_feeds(1)+spaces(15)+'_'*41+line_feeds(1)+line_feeds(10)
about = (spaces(5)+'_'*51+line_feeds(2)
 + spaces(5)+'この度は『ミロカンテ・ヨルスバ』をDLしていただき'+line_feeds(1)
 + spaces(5)+'誠にありがとうございます。現在このプログラムはβ版'+line_feeds(1)
 + spaces(5)+'であり、まだ未発達の点がいくつもありますがこれから'+line_feeds(1)
 + spaces(5)+'これから改良を重ねていくつもりですのでのでご了承く'+line_feeds(1)
 + spaces(5)+'ださい。ますようよろしくお願いいたします。'+line_feeds(1)
 + spaces(5)+'_'*52+line_feeds(3)
 + spaces(15)+'product by pelgrista58'+line_feeds(9))
height_prompt='身長を入力してください。'+line_feeds(4)
obesity_height_prompt='身長を入力してください。'+line_feeds(3)
weight_prompt='体重を入力してください。'+line_feeds(3)
def average_weight_box(n): return spaces(24)+'*'*30+line_feeds(1)+IDEOGRAPHIC_SPACE*7+spaces(10)+'*平均体重はおよそ %d kgです。*'.replace('%d',str(n))+line_feeds(1)+spaces(24)+'*'*30+line_feeds(12)
def daily_calories_box(n): return spaces(24)+'*'*49+line_feeds(1)+spaces(24)+'* 一日の基本的な消費カロリーは約 %d Kcalです。*'.replace('%d',str(n))+line_feeds(1)+spaces(24)+'*'*49+line_feeds(12)
def obesity_box(n):
    row = ('*あなたの肥満度は約 %d ％です。*'.replace('%d',str(n))) if n is not None else '*身長が低すぎて求められません。*'
    return spaces(28)+'*'*32+line_feeds(1)+spaces(28)+row+line_feeds(1)+spaces(28)+'*'*32+line_feeds(12)
