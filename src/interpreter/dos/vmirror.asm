; VMIRROR.COM: keeps the 80x25 text screen in step with the host through
; COM1 while a DOS tool runs, and hands the tool the keys the host sends.
;
;   VMIRROR file   loads the starting screen from `file` (4000 bytes of
;                  character/attribute pairs, then cursor column and row;
;                  without one the screen starts blank) and stays resident.
;   VMIRROR /S file
;                  right after the tool: writes the tool's exit code to
;                  `file` in decimal (then a space and L when a record
;                  lock failed or SHARE was not there, D when no DPMI host
;                  was found), then, when
;                  resident, sends what is
;                  still unsent and waits until it has left the serial port.
;                  (One call instead of a batch ladder of IF ERRORLEVEL
;                  lines, which the shell reads again from the top each.)
;   VMIRROR        run again once resident: the same without the code.
;
; To the host, one frame whenever something changed, on a timer tick:
;   A5 5A flags keys col row { lo hi n (char attr)*n } FF FF sum
;   flags bit 0: the tool is waiting for a key and the keyboard buffer is empty
;   keys: keys received so far (mod 256), so the host knows one arrived
;   sum: the bytes from flags through FF FF added up (mod 256)
; From the host: 'K' ascii scan, a key for the BIOS keyboard buffer.
        cpu 386
        org 100h

UART    equ 3F8h
CELLS   equ 2000
TXSIZE  equ 4400                ; a frame with every cell changed fits
RECMAX  equ 255
MUXID   equ 0D6h                ; INT 2Fh: AL=0 installed? AL=1 scan, report idle
GIVEUP  equ 55                  ; ticks the final send may take (3 s)

start:  jmp install

; ---------------- resident data ----------------
old08   dd 0
old0C   dd 0
old16   dd 0
old2F   dd 0
old21   dd 0
shortfalls db 0                 ; bit 0: a record lock failed or no SHARE, bit 1: no DPMI host
busy    db 0
wantkey db 0                    ; set by a read that found the buffer empty
keycnt  db 0
sentwant db 0FFh                ; what the last frame told the host
sentkeys db 0
rxstate db 0
rxascii db 0
txpos   dw txbuf
txend   dw txbuf
lastcur dw 0
savess  dw 0
savesp  dw 0

; ---------------- timer: scan after the BIOS tick ----------------
new08:  pushf
        call far [cs:old08]
        cmp byte [cs:busy],0
        jne .out
        mov byte [cs:busy],1
        mov [cs:savess],ss
        mov [cs:savesp],sp
        push cs
        pop ss
        mov sp,stacktop
        sti
        pusha
        push ds
        push es
        call scan
        pop es
        pop ds
        popa
        cli
        mov ss,[cs:savess]
        mov sp,[cs:savesp]
        mov byte [cs:busy],0
.out:   iret

; ---------------- keyboard service: note a wait for a key ----------------
new16:  cmp ah,00h
        je .read
        cmp ah,01h
        je .read
        cmp ah,10h
        je .read
        cmp ah,11h
        jne .chain
.read:  push ax
        push ds
        xor ax,ax
        mov ds,ax
        mov ax,[41Ah]
        cmp ax,[41Ch]
        pop ds
        pop ax
        jne .chain
        mov byte [cs:wantkey],1
.chain: jmp far [cs:old16]

; ---------------- scan: compare the screen with the shadow ----------------
; Builds one frame in txbuf from the differences, then starts sending it.
; Cells that do not fit stay different and go in the next frame.
scan:   cld
        mov ax,[cs:txpos]
        cmp ax,[cs:txend]
        jne .ret                ; the last frame is still on its way
        push cs
        pop es
        xor ax,ax
        mov ds,ax
        cmp byte [449h],3       ; text modes 0-3 only
        ja .ret
        mov ax,[450h]           ; cursor of page 0
        xor dx,dx               ; dl: anything to send
        cmp ax,[cs:lastcur]
        je .cur
        mov [cs:lastcur],ax
        inc dl
.cur:   mov al,[cs:wantkey]
        cmp al,[cs:sentwant]
        je .w
        inc dl
.w:     mov al,[cs:keycnt]
        cmp al,[cs:sentkeys]
        je .k
        inc dl
.k:     mov ax,0B800h
        mov ds,ax
        mov di,txbuf+6          ; records go after the head
        xor bx,bx               ; cell offset (bytes)
.find:  cmp bx,CELLS*2
        jae .done
        mov si,bx
        lea di,[shadow+bx]
        mov cx,CELLS*2
        sub cx,bx
        shr cx,1
        repe cmpsw
        je .nomore
        lea bx,[si-2]           ; first different cell
        mov di,[cs:recend]
        cmp di,txbuf+TXSIZE-4-RECMAX*2
        ja .done                ; no room: the rest goes next time
        inc dl
        mov ax,bx
        shr ax,1
        stosw                   ; position
        push di
        inc di                  ; count goes here
        xor cx,cx
.run:   cmp bx,CELLS*2
        jae .rend
        cmp cx,RECMAX
        jae .rend
        mov ax,[bx]
        cmp ax,[es:shadow+bx]
        je .rend
        mov [es:shadow+bx],ax
        stosw
        inc cx
        add bx,2
        jmp .run
.rend:  pop si
        mov [es:si],cl
        mov [cs:recend],di
        jmp .find
.nomore:
.done:  mov di,[cs:recend]
        mov word [cs:recend],txbuf+6
        or dl,dl
        jz .ret
        ; head: marks, flags, keys, cursor; a key arriving meanwhile must
        ; not leave a request and its answer in one frame
        cli
        mov word [es:txbuf],5AA5h
        mov al,[cs:wantkey]
        mov [cs:sentwant],al
        mov [es:txbuf+2],al
        mov al,[cs:keycnt]
        mov [cs:sentkeys],al
        mov [es:txbuf+3],al
        sti
        mov ax,[cs:lastcur]
        mov [es:txbuf+4],ax
        mov ax,0FFFFh
        stosw
        mov si,txbuf+2
        xor al,al
.sum:   cmp si,di
        jae .sumd
        add al,[es:si]
        inc si
        jmp .sum
.sumd:  stosb
        cli
        mov word [cs:txpos],txbuf
        mov [cs:txend],di
        sti
        call kick
.ret:   ret

recend  dw txbuf+6

; Asks the UART for a transmit interrupt: writing IER again raises one
; when the transmitter is already empty.
kick:   push ax
        push dx
        mov dx,UART+1
        mov al,03h
        out dx,al
        pop dx
        pop ax
        ret

; ---------------- COM1 interrupt ----------------
new0C:  pusha
        push ds
        push cs
        pop ds
.next:  mov dx,UART+2
        in al,dx
        test al,1
        jnz .eoi
        and al,0Eh
        cmp al,2
        je .tx
        cmp al,4
        je .rx
        cmp al,0Ch
        je .rx
        mov dx,UART+5           ; line status, then modem status
        in al,dx
        mov dx,UART+6
        in al,dx
        jmp .next
.tx:    mov si,[txpos]
        mov cx,16               ; the FIFO takes this many
        mov dx,UART
.put:   cmp si,[txend]
        jae .sent
        lodsb
        out dx,al
        loop .put
.sent:  mov [txpos],si
        jmp .next
.rx:    mov dx,UART+5
        in al,dx
        test al,1
        jz .next
        mov dx,UART
        in al,dx
        call received
        jmp .rx
.eoi:   mov al,20h
        out 20h,al
        pop ds
        popa
        iret

; One byte from the host (DS = CS).
received:
        cmp byte [rxstate],1
        je .ascii
        cmp byte [rxstate],2
        je .scan
        cmp al,'K'
        jne .ret
        mov byte [rxstate],1
.ret:   ret
.ascii: mov [rxascii],al
        mov byte [rxstate],2
        ret
.scan:  mov byte [rxstate],0
        mov ah,al
        mov al,[rxascii]
        inc byte [keycnt]
        mov byte [wantkey],0
        ; into the BIOS buffer when it has room
        push ds
        xor bx,bx
        mov ds,bx
        mov bx,[41Ch]
        mov si,bx
        add si,2
        cmp si,3Eh
        jb .fits
        mov si,1Eh
.fits:  cmp si,[41Ah]
        je .full
        mov [bx+400h],ax
        mov [41Ch],si
.full:  pop ds
        ret

; ---------------- INT 21h ----------------
; Only watched: a record lock that fails is what the emulator cannot give.
new21:  cmp ah,5Ch
        je .lock
        jmp far [cs:old21]
.lock:  pushf
        call far [cs:old21]
        jnc .done
        or byte [cs:shortfalls],1
        stc                     ; the OR cleared it
.done:  retf 2                  ; the flags as the call left them

; ---------------- INT 2Fh ----------------
new2F:  cmp ah,MUXID
        je .ours
        cmp ax,1000h            ; SHARE installed?
        je .share
        cmp ax,1687h            ; a DPMI host?
        jne .chain
        pushf
        call far [cs:old2F]
        or ax,ax
        jz .found
        or byte [cs:shortfalls],2
.found: iret
.share: pushf
        call far [cs:old2F]
        cmp al,0FFh
        je .found
        or byte [cs:shortfalls],1
        iret
.chain: jmp far [cs:old2F]
.ours:  cmp al,0
        jne .asked
        mov al,0FFh
        iret
.asked: cmp al,2                ; AL=2: what the emulator refused, in AL
        jne .scan
        mov al,[cs:shortfalls]
        iret
.scan:  ; AL=1: scan now unless a scan runs; AL=1 back when nothing is
        ; left to send and the transmitter is empty, 2 when only the
        ; UART still holds bytes (no interrupt tells when they have gone)
        cmp byte [cs:busy],0
        jne .notidle
        mov byte [cs:busy],1
        pusha
        push ds
        push es
        call scan
        pop es
        pop ds
        popa
        mov byte [cs:busy],0
        push dx
        mov ax,[cs:txpos]
        cmp ax,[cs:txend]
        jne .busytx
        mov dx,UART+5
        in al,dx
        pop dx
        test al,40h
        jz .emptying
        mov al,1
        iret
.emptying:
        mov al,2
        iret
.busytx:
        pop dx
.notidle:
        xor al,al
        iret

; ---------------- start ----------------
install:
        mov ah,4Dh              ; the last program's exit code, before
        int 21h                 ; anything of ours could change it
        mov [lastcode],al
        mov si,81h
        call tailword
        jc .plain
        cmp word [bx],'/S'
        je .code
        cmp word [bx],'/s'
        jne .plain
.code:  cmp byte [bx+2],0
        jne .plain
        call tailword
        jc .sync
        mov ax,MUXID*256        ; what the resident copy saw, if there is one
        int 2Fh
        cmp al,0FFh
        jne .save
        mov ax,MUXID*256+2
        int 2Fh
        mov [refused],al
.save:  call savecode
.sync:  mov ax,MUXID*256
        int 2Fh
        cmp al,0FFh
        je finish
        mov ax,4C00h
        int 21h
.plain: mov ax,MUXID*256
        int 2Fh
        cmp al,0FFh
        je finish
        mov dx,[screenname]
        call loadscreen
        call setupuart
        call hook
        ; nothing of ours is needed from the environment
        mov es,[2Ch]
        mov ah,49h
        int 21h
        mov dx,resident_end+15
        shr dx,4
        mov ax,3100h
        int 21h

; Resident already: sends the rest, waits until it has left, gives up
; after GIVEUP ticks.
finish: xor ax,ax
        mov es,ax
        mov bx,[es:46Ch]
.again: mov ax,MUXID*256+1
        int 2Fh
        cmp al,1
        je .ok
        cmp al,2                ; the UART is emptying: ask again at once
        je .tick                ; rather than sleep to the next timer tick
        sti
        hlt
.tick:  mov ax,[es:46Ch]
        sub ax,bx
        cmp ax,GIVEUP
        jb .again
        mov ax,4C01h
        int 21h
.ok:    mov ax,4C00h
        int 21h

; The next word of the command tail from SI on, ended with a zero: BX
; and [screenname] its start, SI past it; carry set when there is none.
tailword:
        mov word [screenname],0
.skip:  lodsb
        cmp al,' '
        je .skip
        cmp al,13
        je .none
        or al,al
        jz .none
        lea bx,[si-1]
        mov [screenname],bx
.name:  lodsb
        cmp al,' '
        je .end
        cmp al,13
        jne .name
.end:   mov byte [si-1],0
        cmp al,13
        jne .ok
        dec si                  ; on that zero: no word follows
.ok:    clc
        ret
.none:  stc
        ret

; The exit code in decimal, CR LF, into the file named at BX.
savecode:
        mov dx,bx
        mov ah,3Ch
        xor cx,cx
        int 21h
        jc .ret
        mov bx,ax
        mov di,codetext+3
        mov al,[lastcode]
        mov cl,10
.digit: xor ah,ah
        div cl
        add ah,'0'
        dec di
        mov [di],ah
        or al,al
        jnz .digit
        mov si,codetext+3       ; then " L", " D" or " LD" for what was refused
        mov al,[refused]
        or al,al
        jz .write
        mov byte [si],' '
        inc si
        test al,1
        jz .dpmi
        mov byte [si],'L'
        inc si
.dpmi:  test byte [refused],2
        jz .write
        mov byte [si],'D'
        inc si
.write: mov word [si],0A0Dh
        mov dx,di
        lea cx,[si+2]
        sub cx,di
        mov ah,40h
        int 21h
        mov ah,3Eh
        int 21h
.ret:   ret

lastcode db 0
refused db 0
screenname dw 0
codetext db '000',13,10,0,0,0

; The starting screen from the file named at DX (0: none), else blank.
loadscreen:
        mov di,shadow
        mov cx,CELLS
        mov ax,0720h
        rep stosw
        mov word [startcur],0
        or dx,dx
        jz .show
        mov ax,3D00h
        int 21h
        jc .show
        mov bx,ax
        mov ah,3Fh
        mov cx,CELLS*2
        mov dx,shadow
        int 21h
        mov ah,3Fh
        mov cx,2
        mov dx,startcur
        int 21h
        mov ah,3Eh
        int 21h
.show:  push es
        mov ax,0B800h
        mov es,ax
        xor di,di
        mov si,shadow
        mov cx,CELLS
        rep movsw
        pop es
        mov dx,[startcur]       ; DL column, DH row
        mov [lastcur],dx
        mov ah,02h
        xor bh,bh
        int 10h
        ret

startcur dw 0

; 115200 baud, 8N1, FIFO on, receive interrupts.
setupuart:
        cli
        mov dx,UART+1
        xor al,al
        out dx,al
        mov dx,UART+3
        mov al,80h
        out dx,al
        mov dx,UART
        mov al,1
        out dx,al
        inc dx
        xor al,al
        out dx,al
        mov dx,UART+3
        mov al,03h
        out dx,al
        mov dx,UART+2
        mov al,07h
        out dx,al
        mov dx,UART+4
        mov al,0Bh
        out dx,al
        mov dx,UART+5
        in al,dx
        mov dx,UART
        in al,dx
        mov dx,UART+6
        in al,dx
        sti
        ret

hook:   mov ax,3508h
        int 21h
        mov [old08],bx
        mov [old08+2],es
        mov ax,350Ch
        int 21h
        mov [old0C],bx
        mov [old0C+2],es
        mov ax,3516h
        int 21h
        mov [old16],bx
        mov [old16+2],es
        mov ax,352Fh
        int 21h
        mov [old2F],bx
        mov [old2F+2],es
        mov ax,3521h
        int 21h
        mov [old21],bx
        mov [old21+2],es
        push cs
        pop es
        mov ax,250Ch
        mov dx,new0C
        int 21h
        mov ax,2516h
        mov dx,new16
        int 21h
        mov ax,252Fh
        mov dx,new2F
        int 21h
        mov ax,2521h
        mov dx,new21
        int 21h
        mov ax,2508h
        mov dx,new08
        int 21h
        cli
        in al,21h
        and al,0EFh             ; IRQ4
        out 21h,al
        mov dx,UART+1
        mov al,01h
        out dx,al
        sti
        ret

; ---------------- resident buffers, past the file ----------------
file_end:
absolute file_end
alignb 2
shadow  resw CELLS
txbuf   resb TXSIZE
        resb 512
stacktop:
resident_end:
